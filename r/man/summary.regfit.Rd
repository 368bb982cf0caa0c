% summary() of a fit and its print method.
\name{summary.regfit}
\alias{summary.regfit}
\alias{print.summary.regfit}
\title{Summarizing Constrained Weighted Fits}
\description{
  Each estimate with its standard error as the library defines it and the
  one under the constraints, t and p values, and the statistics that the
  report program \command{fitreport} prints.
}
\usage{
\method{summary}{regfit}(object, \dots)

\method{print}{summary.regfit}(x, digits = max(3L, getOption("digits") - 3L),
      signif.stars = getOption("show.signif.stars"), \dots)
}
\arguments{
  \item{object}{a fit of \code{\link{regfit}} or \code{\link{regfit.fit}}.}
  \item{x}{a summary.}
  \item{digits}{the significant digits to print.}
  \item{signif.stars}{whether to mark p values with stars.}
  \item{\dots}{not used.}
}
\details{
  The library's standard error of \eqn{b_j} is
  \eqn{s \sqrt{((X'WX)^{-1})_{jj}}}: it leaves the constraints out, by
  design, and is the one \command{fitreport} prints.  Under the constraints
  it is \eqn{s \sqrt{G_{jj}}}, \eqn{G} the leading block of the inverse of
  the bordered matrix: a coefficient that the constraints fix has 0 there
  (rounding leaves a tiny value, whose t value means nothing).

  The t values are the estimates over each standard error, the p values
  two-sided from the t distribution with the residual degrees of freedom
  \eqn{W - p + q} (weight total, coefficients fitted, constraints); with
  none left (zero to the rounding of the weight total, or negative: see
  \code{\link{regfit}}) they, the standard errors, \eqn{s} and F are
  \code{NaN}.  R-squared and F are uncentred, measured from zero as the
  program measures them: with the program's figure \eqn{R = (W - p) s^2},
  R-squared is \eqn{1 - R/ss} and F is \eqn{(ss - R)/(p s^2)}, \eqn{ss}
  the weighted sum of squares of the observations; a model with an
  intercept gets no other treatment.  Without constraints \eqn{R} is the
  weighted residual sum of squares; under \eqn{q} constraints that is
  \eqn{(W - p + q) s^2}, \code{deviance(fit)}, and \eqn{R} is not it.  The
  p value of F is printed only without constraints.

  As \code{\link[stats]{summary.lm}}, the tables hold the coefficients
  fitted, those aliased left out; the print shows them as rows of
  \code{NA} and says "(k not defined because of singularities)".
}
\value{
  An object of class \code{"summary.regfit"}, a list with
  \item{coefficients}{a matrix with the columns \code{"Estimate"},
    \code{"Std. Error"} (the library's), \code{"t value"} and
    \code{"Pr(>|t|)"}, as in \code{\link[stats]{summary.lm}}.}
  \item{constrained}{the same with the standard errors under the
    constraints, or \code{NULL} without constraints.}
  \item{aliased}{which coefficients are aliased, as in the fit.}
  \item{s2, sigma}{the library's residual mean square, and \code{sigma(fit)}
    (its square root, \code{NaN} without residual degrees of freedom).}
  \item{df}{\code{c(npr, nc, residual)}.}
  \item{r.squared, reg.ms, fstatistic, ss}{the uncentred statistics:
    \code{fstatistic} is \code{c(value, numdf, dendf)}.}
  \item{call, constraints, multipliers, residuals, weights, sumw,
    na.action}{those of the fit.}
}
\seealso{\code{\link{regfit}}, \code{\link{vcov.regfit}}.}
\examples{
fit <- regfit(mpg ~ wt + hp, mtcars, constraints = "wt + 10*hp = -4")
s <- summary(fit)
s
s$coefficients[, "Std. Error"]
s$constrained[, "Std. Error"]
}
\keyword{regression}
