% summary() of a fit and its print method.
\name{summary.regfit}
\alias{summary.regfit}
\alias{print.summary.regfit}
\title{Summarizing Constrained Weighted Fits}
\description{
  Each estimate with its standard error, t and p values under the
  constraints (and without them, as the library defines it), \code{lm}'s
  R-squared and F, and the uncentred statistics that the report program
  \command{fitreport} prints.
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
  The standard errors of the tables are those under the constraints,
  \eqn{s \sqrt{G_{jj}}}, \eqn{G} the leading block of the inverse of the
  bordered matrix, as \code{vcov}, \code{confint} and \code{predict} have
  them; a coefficient that the constraints fix (the C interface's
  \code{regfit_fixed_parameters}) has the standard error 0 and no t or p
  value (\code{NA}), and the print says so.  The library's standard error,
  \eqn{s \sqrt{((X'WX)^{-1})_{jj}}}, leaves the constraints out by design:
  it is the one \command{fitreport} prints, in \code{unconstrained}.

  The t values are the estimates over each standard error, the p values
  two-sided from the t distribution with the residual degrees of freedom;
  with none left (see \code{\link{regfit}}) they, the standard errors,
  \eqn{s} and F are \code{NaN}.

  R-squared, adjusted R-squared and F are \code{lm}'s, measured from the
  null model: the intercept where the model has one (the formula's, or for
  a fit on matrices a constant column or the constant in the columns'
  space), free of the constraints, with the coefficients the constraints
  fix at their values and the offset.  R-squared is \eqn{mss/(mss + rss)},
  F is \eqn{(mss/q)/\sigma^2}{(mss/q)/sigma^2} on \eqn{q} and the residual
  degrees of freedom, \eqn{q} the free parameters \eqn{p - c} less the
  intercept's 1.  Where the constraints hold for no such null model
  (\code{"x1 + x2 = 3"}), the three are \code{NA}.  The uncentred figures
  of \command{fitreport}, measured from zero (\eqn{1 - R/ss} and
  \eqn{(ss - R)/(p s^2)} with the program's \eqn{R = (W - p) s^2}), are
  \code{r.squared.uncentred} and \code{fstatistic.uncentred}.

  As \code{\link[stats]{summary.lm}}, the tables hold the coefficients
  fitted, those aliased left out; the print shows them as rows of
  \code{NA} and says "(k not defined because of singularities)".
}
\value{
  An object of class \code{"summary.regfit"}, a list with
  \item{coefficients}{a matrix with the columns \code{"Estimate"},
    \code{"Std. Error"}, \code{"t value"} and \code{"Pr(>|t|)"}, as in
    \code{\link[stats]{summary.lm}}, under the constraints.}
  \item{unconstrained}{the same with the library's standard errors,
    without the constraints.}
  \item{constrained}{\code{coefficients}, or \code{NULL} without
    constraints.}
  \item{fixed}{which coefficients fitted the constraints fix.}
  \item{aliased}{which coefficients are aliased, as in the fit.}
  \item{s2, sigma}{the library's residual mean square, and \code{sigma(fit)}.}
  \item{df}{\code{c(npr, nc, residual)}.}
  \item{r.squared, adj.r.squared, fstatistic}{\code{lm}'s:
    \code{fstatistic} is \code{c(value, numdf, dendf)} (\code{NULL} where
    the model is its null).}
  \item{intercept}{whether the model has an intercept.}
  \item{r.squared.uncentred, fstatistic.uncentred, reg.ms, ss}{the
    library's uncentred statistics.}
  \item{call, constraints, multipliers, residuals, weights, weight_type,
    sumw, na.action, null}{those of the fit, \code{null} the null model's
    fitted values.}
}
\seealso{\code{\link{regfit}}, \code{\link{vcov.regfit}}.}
\examples{
fit <- regfit(mpg ~ wt + hp, mtcars, constraints = "wt + 10*hp = -4")
s <- summary(fit)
s
s$coefficients[, "Std. Error"]
s$unconstrained[, "Std. Error"]
c(s$r.squared, s$r.squared.uncentred)
}
\keyword{regression}
