% The formula interface of the package: regfit().
\name{regfit}
\alias{regfit}
\title{Weighted Least Squares under Linear Equality Constraints}
\description{
  Fits a linear model by weighted least squares with frequency weights,
  subject to linear equality constraints \eqn{C b = d} on its coefficients
  \eqn{b}, through the \pkg{regfit} library: every estimate, variance and
  statistic is the library's, the same to the last bit on every machine.
}
\usage{
regfit(formula, data, weights, subset, na.action, constraints = NULL,
       contrasts = NULL, model = TRUE, offset,
       weight_type = c("frequency", "inverse_variance"))
}
\arguments{
  \item{formula}{a model formula, as for \code{\link[stats]{lm}}: the design
    is built by \code{\link[stats]{model.frame}} and
    \code{\link[stats]{model.matrix}}, with factors, interactions and
    \code{- 1} for no intercept.}
  \item{data}{an optional data frame with the variables of the formula.}
  \item{weights}{optional weights, finite and not negative, of the kind
    \code{weight_type} says (see Details).}
  \item{subset}{an optional vector choosing the observations to use.}
  \item{na.action}{what to do with missing values, as for
    \code{\link[stats]{lm}}: \code{\link[stats]{na.omit}} leaves them out,
    \code{\link[stats]{na.exclude}} leaves them out and pads residuals,
    fitted values and predictions with \code{NA} where they were.}
  \item{constraints}{\code{NULL} (none); a character vector of equations,
    one for each constraint, such as \code{"x1 + x2 = 3"},
    \code{"2*x1 - x3 = 0"} or \code{"(Intercept) = 0"}; or a numeric matrix
    with one row for each constraint and columns named like the
    coefficients (missing coefficients count 0), its values \eqn{d} in
    \code{attr(constraints, "d")} (that name exactly; 0 where it is
    absent).  See Details.}
  \item{contrasts}{an optional list of contrasts, as for
    \code{\link[stats]{lm}}.}
  \item{model}{whether the fit keeps the model frame.}
  \item{offset}{an optional offset, a known component of the response with the
    coefficient 1, as for \code{\link[stats]{lm}}; \code{offset()} terms of
    the formula are offsets too, and all are summed
    (\code{\link[stats]{model.offset}}).  See Details.}
  \item{weight_type}{\code{"frequency"} (the default, the library's): a
    weight of 2 counts as two observations; \code{"inverse_variance"}
    (\code{lm}'s): the variance of an observation is
    \eqn{\sigma^2/w}{sigma^2/w}.}
}
\details{
  The fit solves the bordered normal equations
  \deqn{\left[\begin{array}{cc} X'WX & C' \\ C & 0 \end{array}\right]
        \left[\begin{array}{c} b \\ \lambda \end{array}\right] =
        \left[\begin{array}{c} X'Wy \\ d \end{array}\right]}{[X'WX C'; C 0] (b, lambda) = (X'Wy, d)}
  for the estimates \eqn{b} and the multipliers \eqn{\lambda}.  The
  residual mean square \eqn{s^2} is the weighted sum of squared residuals
  divided by the residual degrees of freedom \eqn{W - p + q}, \eqn{W} the
  weight total, \eqn{p} the number of coefficients and \eqn{q} the number of
  constraints.

  \strong{Weights} are frequency weights by default: the degrees of
  freedom come from the weight total, not from the number of rows, so the
  fit with weights equals \code{lm}'s fit of the data with each row
  repeated as often as its weight says.  With \code{weight_type =
  "inverse_variance"} they are \code{lm}'s weights, and every figure is
  \code{lm(weights = )}'s: the library fits with the weights scaled to
  sum to the number \eqn{n} of observations of a weight above 0,
  \eqn{w n / W}, whose variances are \code{lm}'s, and its \eqn{s^2} is that
  of an observation of weight \eqn{W/n}: \code{sigma(fit)} is that of
  weight 1, \eqn{\sqrt{s^2 W / n}}{sqrt(s2 W / n)}, and \code{nobs} and the
  degrees of freedom count \eqn{n}.  \code{fit$s2} stays the library's.

  \strong{Equations} are sums of terms on either side of one \code{=}, each
  term a coefficient name, a number, or a number and a name with \code{*}
  between them (either way round), each with an optional sign.  A name is
  the longest coefficient name that stands there followed by the end of the
  equation, a space or one of \code{+ - * =}; a name in backquotes is taken
  as it stands.  Names move to the left, numbers to the right:
  \code{"x1 = 2*x2 + 1"} is the row \code{x1 - 2 x2} with the value 1.  An
  unknown name is an error that lists the coefficients.

  \strong{Offsets} are left out of the fit, as in \code{lm}: the library
  fits \eqn{y} less the offset, whose statistics (\code{ss}, R-squared, F)
  the fit's are; the fitted values and \code{predict} include the offset
  (at new data, its \code{offset()} terms and the argument evaluated
  there), and the residuals are \eqn{y} less the fitted values.

  \strong{Aliased coefficients.}  The library diagnoses each fit.  Where a
  column of the (weighted) design is, to rounding, a combination of the
  columns before it (a pivot of \eqn{X'WX} within its rounding bound, or
  an exact zero one), its coefficient is aliased, as in \code{lm}:
  \code{NA}, and the library fits the columns left again, until its
  diagnosis passes, so that every figure is that of the fit of the design
  without the aliased columns, to the last bit.  The element
  \code{aliased} says which.  A constraint with a coefficient that is not
  zero for an aliased column cannot be kept: the error
  \code{regfit_aliased_constraint}, which names the constraint and the
  column.  Where every column is aliased, or there are fewer rows than
  columns, the fit is an error.

  \strong{Errors.}  Missing values are \code{na.action}'s; a value of the
  design, observations, weights or offset that is NaN or infinite and
  reaches the fit is the error \code{regfit_not_finite} (also a
  \code{regfit_argument_error}), which names the argument, the row (its
  name too, for data with row names) and the column.  Weights must not be
  negative.  The library's result codes are errors of the classes
  \code{c("regfit_<name>", "regfit_error", "error", "condition")}, the
  code in their \code{code} element and, for those of its diagnosis, what
  it found in \code{argument} (\code{"x"}, \code{"y"}, \code{"w"},
  \code{"C"}, \code{"d"} or \code{"offset"}), \code{row} and
  \code{column} (from 1; \code{NA} where they do not apply), \code{value}
  and \code{bound}: \code{regfit_singular} (1: an exact zero pivot of the
  constraints), \code{regfit_nonpositive_npr} (3, a model without
  coefficients), \code{regfit_too_few_observations} (4, fewer rows than
  coefficients), \code{regfit_too_many_constraints} (5), the codes of the
  C interface (6 to 13, \code{regfit_no_memory} among them),
  \code{regfit_not_finite} (14), \code{regfit_dependent_column} (15, every
  column aliased), \code{regfit_dependent_constraint} (16, a constraint
  that is, to rounding, a combination of those before it) and
  \code{regfit_constraint_not_met} (17, estimates that miss a constraint
  beyond the rounding of the solve) and \code{regfit_arithmetic_overflow}
  (18, data too large for doubles, whose products overflow); and of
  \code{\link{regfit_chunks}}, \code{regfit_mismatch} (21, chunks that do
  not agree).  Every error of the constraints (1 in
  the constraint rows, 16, 17, and an aliased constraint) is also of class
  \code{regfit_constraint_error}, its message naming the constraint by its
  number and its equation or row name.  A bad argument is an error of
  class \code{regfit_argument_error}.

  \strong{No residual degrees of freedom.}  Where \eqn{W - p + q} is zero
  or below, zero meaning within \eqn{n 2^{-53} W}{n 2^-53 W} of it for
  \eqn{n} rows (the rounding of the weight total, a sum of \eqn{n}
  weights), the fit warns (class \code{regfit_nonpositive_df}) and every
  figure scaled by \eqn{s} is \code{NaN}: \code{sigma}, standard errors,
  t and p values, F, \code{vcov}, \code{confint} and the standard errors
  and intervals of \code{predict}.
}
\value{
  An object of class \code{"regfit"}, a list with
  \item{coefficients}{the estimates, named; \code{NA} where aliased.}
  \item{aliased}{a logical vector named like the coefficients,
    \code{TRUE} for those aliased.}
  \item{residuals}{the residuals \eqn{y - Xb}, not weighted (less the
    offset).}
  \item{fitted.values}{the predicted values \eqn{Xb} (and the offset).}
  \item{offset}{the offset, where there is one.}
  \item{weights}{the weights given, or \code{NULL}.}
  \item{s2}{the residual mean square.}
  \item{sumw}{the weight total.}
  \item{df.residual}{the residual degrees of freedom, \code{sumw - npr + nc}.}
  \item{multipliers}{the multipliers \eqn{\lambda} of the constraints.}
  \item{constraints}{\code{list(C, d)}: the constraint matrix, its columns
    named like the coefficients, and its values.}
  \item{statistics}{the figures of the report program's statistics lines:
    \code{ss} (the weighted sum of squares of \eqn{y} about zero),
    \code{rsq} (the uncentred R-squared), \code{reg.ms}, \code{F},
    \code{res.ms} (\eqn{s^2}) and \code{res.stdev} (\eqn{s}).}
  \item{npr, nc}{the numbers of coefficients fitted (those not aliased)
    and of constraints.}
  \item{x, y}{the design matrix, every column, and the observations.}
  \item{call, terms, model, na.action, contrasts, xlevels}{as in
    \code{\link[stats]{lm}}.}
  and the solution and factors of the bordered matrix, for the variances.
}
\seealso{
  \code{\link{regfit.fit}} for matrices; \code{\link{summary.regfit}},
  \code{\link{vcov.regfit}}, \code{\link{predict.regfit}} and
  \code{\link{regfit-methods}}.
}
\examples{
# A straight line through four points under b0 + b1 = 3.
d <- data.frame(t = 0:3, y = c(1, 3, 4, 8))
fit <- regfit(y ~ t, d, constraints = "(Intercept) + t = 3")
fit
summary(fit)

# Without constraints and with frequency weights, lm on the repeated rows.
w <- c(1, 2, 1, 3)
fit <- regfit(y ~ t, d, weights = w)
ref <- lm(y ~ t, d[rep(1:4, w), ])
all.equal(coef(fit), coef(ref))
all.equal(vcov(fit), vcov(ref))

# Constraints as a matrix, with the values as its attribute.
C <- rbind(c("(Intercept)" = 1, t = 1))
attr(C, "d") <- 3
coef(regfit(y ~ t, d, constraints = C))

# A multiple of a column is aliased, as in lm.
fit <- regfit(mpg ~ wt + I(3 * wt), mtcars)
coef(fit)
fit$aliased

# An offset, with its coefficient 1.
coef(regfit(mpg ~ wt + offset(hp / 50), mtcars))
}
\keyword{regression}
